vintrel_bench(shell_input ${PROJECT_SOURCE_DIR}/bench/ShellInputBenchmark.cpp DEPS vintrel_shell)
