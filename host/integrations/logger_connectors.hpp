// The three loggers with a connector task of their own, wired into startSelectedLogger.
#pragma once

namespace lumivar {

/** Registers the N3FJP, FLDigi and ADIF-watch connectors. Call once before the listeners start. */
void registerLoggerConnectors();

}  // namespace lumivar
