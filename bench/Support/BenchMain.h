#pragma once

// How a benchmark program over the interface sets itself up before it runs.
struct BenchSetup
{
    // Keep a platform the caller chose (to watch a run on a display); offscreen otherwise.
    bool callerPlatform = false;
    // Qt Quick draws in software, so a view costs the same on every machine.
    bool softwareQuick = false;
    // A private data folder and defaults file for the run, beside the process-wide ones.
    bool privateEnvironment = true;
};

// The whole main of such a program: the application object, then every registered benchmark.
int runGuiBenchmarks(int argc, char **argv, const BenchSetup &setup = {});
