vintrel_bench(settings ${PROJECT_SOURCE_DIR}/bench/SettingsOverlayBench.cpp DEPS vintrel_settings)
