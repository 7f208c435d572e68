// Registration of the gameplay node classes.
#include "game/world/WorldServices.h"

#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/UIServices.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"

namespace game {

void registerWorldNodeTypes(quarl::scene::CNodeFactory& factory) {
  registerWeatherNode(factory);
  registerTruckNode(factory);
}

void installWorldServices() {
  // The UI services make the node factory (and keep it when installed again later).
  quarl::scene::installUIServices();
  if (quarl::EngineServices* services = quarl::EngineServices::get())
    if (quarl::scene::CNodeFactory* factory = services->getNodeFactory()) registerWorldNodeTypes(*factory);
}

}  // namespace game
