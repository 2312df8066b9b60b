vintrel_bench(settings ${PROJECT_SOURCE_DIR}/bench/SettingsBlockBench.cpp DEPS vintrel_settings)
vintrel_bench(settings_overlay ${PROJECT_SOURCE_DIR}/bench/SettingsOverlayBench.cpp DEPS vintrel_settings)
vintrel_bench(settings_tabs ${PROJECT_SOURCE_DIR}/bench/SettingsTabsBench.cpp DEPS vintrel_settings)
