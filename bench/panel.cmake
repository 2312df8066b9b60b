vintrel_bench(panel ${PROJECT_SOURCE_DIR}/bench/PanelBench.cpp DEPS vintrel_panel)
