// Registration of the gameplay node classes.
#include "game/world/WorldServices.h"

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/UIServices.h"
#include "game/buildings/FarmNode.h"
#include "game/world/TruckNode.h"
#include "game/world/WeatherNode.h"

namespace game {

// Registers the weather, truck and farm node types with the factory. Also provides dictionary
// lookups that fall back to percent-wrapped keys when no dictionary exists. installWorldServices
// must run the UI install first so that a factory is there to register into.
void registerWorldNodeTypes(quarl::scene::CNodeFactory& factory) {
  registerWeatherNode(factory);
  registerTruckNode(factory);
  registerFarmNode(factory);
}

quarl::stringw dictionaryText(const char* key) { return dictionaryText(quarl::stringc(key), quarl::stringw()); }

quarl::stringw dictionaryText(const quarl::stringc& key, const quarl::stringw& parameter) {
  if (quarl::content::CDictionary* dictionary = quarl::EngineServices::get()->getDictionary()) {
    // Only one parameter is supplied here, so the other three format arguments are empty strings.
    const quarl::stringw none;
    return dictionary->format(key, parameter, none, none, none);
  }
  // With no dictionary, key "hello" gives "%hello%" and the parameter is ignored.
  quarl::stringw text(u"%");
  text += quarl::stringw(key);
  text += u"%";
  return text;
}

void installWorldServices() {
  // The UI services make the node factory (and keep it when installed again later).
  quarl::scene::installUIServices();
  if (quarl::EngineServices* services = quarl::EngineServices::get())
    if (quarl::scene::CNodeFactory* factory = services->getNodeFactory()) registerWorldNodeTypes(*factory);
}

}  // namespace game
