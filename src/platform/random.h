#pragma once
// Uniform random integers from one general generator.
namespace quorane::platform {

class Random {
public:
    virtual ~Random() = default;
    // A uniform integer in [min, max); min when max <= min.
    virtual int range(int min, int max) = 0;
};

}  // namespace quorane::platform
