vintrel_bench(catalog ${PROJECT_SOURCE_DIR}/bench/CatalogBench.cpp DEPS vintrel_catalog)
