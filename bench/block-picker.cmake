vintrel_bench(block_picker ${PROJECT_SOURCE_DIR}/bench/BlockPickerBench.cpp DEPS vintrel_blocks)
