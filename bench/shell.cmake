vintrel_bench(shell_input ${PROJECT_SOURCE_DIR}/bench/ShellInputBenchmark.cpp DEPS vintrel_shell)
vintrel_bench(launcher_windows ${PROJECT_SOURCE_DIR}/bench/LauncherWindowsBench.cpp DEPS vintrel_shell)
vintrel_bench(screen_capture ${PROJECT_SOURCE_DIR}/bench/ScreenCaptureBench.cpp DEPS vintrel_ui)
vintrel_bench(launch_panel_controller ${PROJECT_SOURCE_DIR}/bench/LaunchPanelControllerBench.cpp DEPS vintrel_shell)
