vintrel_bench(layers ${PROJECT_SOURCE_DIR}/bench/LayersBench.cpp DEPS vintrel_layers)
