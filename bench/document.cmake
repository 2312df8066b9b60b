vintrel_bench(document ${PROJECT_SOURCE_DIR}/bench/DocumentBench.cpp DEPS vintrel_document)
