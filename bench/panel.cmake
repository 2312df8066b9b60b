vintrel_bench(panel ${PROJECT_SOURCE_DIR}/bench/PanelBench.cpp DEPS vintrel_panel)
vintrel_bench(spring_frame ${PROJECT_SOURCE_DIR}/bench/SpringFrameBench.cpp DEPS vintrel_panel)
vintrel_bench(panel_memory ${PROJECT_SOURCE_DIR}/bench/PanelMemoryBench.cpp DEPS vintrel_panel)
