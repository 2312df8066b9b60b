vintrel_bench(ui ${PROJECT_SOURCE_DIR}/bench/UiBench.cpp DEPS vintrel_ui)
