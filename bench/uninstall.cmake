vintrel_bench(uninstall ${PROJECT_SOURCE_DIR}/bench/UninstallBench.cpp DEPS vintrel_catalog)
