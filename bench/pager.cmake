vintrel_bench(pager ${PROJECT_SOURCE_DIR}/bench/PagerBench.cpp DEPS vintrel_pager)
