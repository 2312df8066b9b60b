# Links the block-drag library for the real cells an opened block draws (it sits on expansion).
vintrel_bench(expansion ${PROJECT_SOURCE_DIR}/bench/ExpansionBench.cpp DEPS vintrel_block_drag)
