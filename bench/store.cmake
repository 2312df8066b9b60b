vintrel_bench(store ${PROJECT_SOURCE_DIR}/bench/StoreBench.cpp DEPS vintrel_store)
