vintrel_bench(expansion ${PROJECT_SOURCE_DIR}/bench/ExpansionBench.cpp DEPS vintrel_expansion)
