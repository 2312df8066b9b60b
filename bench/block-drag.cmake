vintrel_bench(block_drag ${PROJECT_SOURCE_DIR}/bench/BlockDragBench.cpp DEPS vintrel_block_drag)
vintrel_bench(expanded_block_drag ${PROJECT_SOURCE_DIR}/bench/ExpandedBlockDragBench.cpp DEPS vintrel_block_drag)
