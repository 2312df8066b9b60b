vintrel_bench(settings ${PROJECT_SOURCE_DIR}/bench/SettingsBlockBench.cpp DEPS vintrel_settings)
