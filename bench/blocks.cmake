vintrel_bench(blocks ${PROJECT_SOURCE_DIR}/bench/BlocksBench.cpp DEPS vintrel_blocks)
