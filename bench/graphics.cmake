vintrel_bench(graphics ${PROJECT_SOURCE_DIR}/bench/GraphicsBench.cpp DEPS vintrel_graphics)
