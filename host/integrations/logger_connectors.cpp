/*
 * Fills the starter table that startSelectedLogger looks in, under the same three keys
 * hasConnectorTask accepts; a repeated call just overwrites the entries.
 */
#include "integrations/logger_connectors.hpp"

#include "integrations/adif_watch.hpp"
#include "integrations/fldigi_connector.hpp"
#include "integrations/logger_control.hpp"
#include "integrations/n3fjp_connector.hpp"

namespace lumivar {

void registerLoggerConnectors() {
  registerLoggerConnector("n3fjp", [](appRuntime& rt, const moduleConfig& m) { return startN3FJP(rt, m); });
  registerLoggerConnector("fldigi", startFLDigi);
  registerLoggerConnector("adif_watch", startADIFWatch);
}

}  // namespace lumivar
