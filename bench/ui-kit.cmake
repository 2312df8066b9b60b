vintrel_bench(ui_kit ${PROJECT_SOURCE_DIR}/bench/KitBench.cpp DEPS vintrel_uninstall vintrel_ui_kit)
