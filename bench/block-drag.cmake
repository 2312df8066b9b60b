vintrel_bench(block_drag ${PROJECT_SOURCE_DIR}/bench/BlockDragBench.cpp DEPS vintrel_block_drag)
