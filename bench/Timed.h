// Runs a step of a bench and adds the seconds it took to a total: the benches that take both
// sides of a ratio in turn time each side with it.
#pragma once

#include <chrono>
#include <utility>

template <class Step>
decltype(auto) Timed(double& seconds, Step&& step)
{
    struct Add {
        double& seconds;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~Add() { seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    } add{seconds};
    return std::forward<Step>(step)();
}
