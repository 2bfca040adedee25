// PeriodicTimer: a period and the time gathered towards it. tick adds the
// step and answers true once the period is reached; the gathered time then
// starts again from 0 (the overshoot is dropped, so a long step fires once).
// Main thread only (a plain record).
#pragma once

struct PeriodicTimer {
  PeriodicTimer() = default;
  explicit PeriodicTimer(float periodSeconds) : period(periodSeconds) {}

  bool tick(float dt) {
    elapsed += dt;
    if (elapsed < period) return false;
    elapsed = 0.0f;
    return true;
  }

  float period = 0.0f;
  float elapsed = 0.0f;
};
