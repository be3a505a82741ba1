// The tagged union of the six net kinds that every reader returns.
#pragma once

// Placeholder until the net model lands: no reader produces a net yet.
struct NetVariant {};
