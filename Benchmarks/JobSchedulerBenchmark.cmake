# oneTBB's task_group runs the same jobs beside the engine's scheduler.
find_package(TBB REQUIRED)
target_link_libraries(JobSchedulerBenchmark PRIVATE TBB::tbb)
