vintrel_bench(grid ${PROJECT_SOURCE_DIR}/bench/GridBench.cpp DEPS vintrel_grid)
