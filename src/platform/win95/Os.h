// Platform start-up: creates the platform services in one fixed order, after
// the option readers and before the rasterizer is chosen. Its exit-chain
// record "os" runs on a fatal exit too, so the keyboard is always given back.
#pragma once

namespace os {

void install();
// The exit-chain function of "os".
void remove();

}  // namespace os
