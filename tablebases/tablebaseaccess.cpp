// Tablebase start-up and the decoder cache.
#include "tablebases/tablebaseaccess.h"

#include <cstdlib>
#include <utility>

#include "engine/engine.h"

namespace {

// A folder too long for the probing code is left out of the list: said as an "info string" to a
// UCI interface (which the log copies), else in the log alone.
void noteFolderLeftOut(const std::string& folder) {
  const unsigned limit = unsigned(TablebaseFolderLimit);
  if (engine != nullptr && engine->protocolKind == ProtocolKind::UCI)
    output(engine, "info string Tablebase folder left out, longer than %u characters: %.40s...\n",
           limit, folder.c_str());
  else
    logMessage(engine, "Tablebase folder left out, longer than %u characters: %s\n", limit,
               folder.c_str());
}

}  // namespace

void TablebaseAccess::initTablebases(std::string folderList, uint32_t bytes) {
  if (!folders.empty() && folders == folderList) return;
  folders = std::move(folderList);
  logMessage(engine, "Checking for endgame tablebases in %s\n", folders.c_str());
  maxMen = uint32_t(probing->registerTablebases(folders.c_str()));
  for (const std::string& folder : probing->foldersLeftOut()) noteFolderLeftOut(folder);
  if (maxMen != 0) {
    logMessage(engine, "Using %d-men Nalimov's Endgame Tablebases\n", int(maxMen));
    allocateCache(bytes);
  } else {
    logMessage(engine, "The Endgames Tablebases were don't found\n");
  }
}

void TablebaseAccess::allocateCache(uint32_t bytes) {
  if (maxMen == 0) return;
  cacheBytes = bytes;
  // The buffer is only reserved, never written, so its pages cost nothing until touched.
  std::free(cache);
  cache = nullptr;
  if (bytes != 0) {
    cache = static_cast<char*>(std::malloc(bytes));
    if (cache == nullptr) tableAllocationFailed("I couldn't allocate EGTB cache", bytes);
  }
  const int32_t accepted = probing->setTablebaseCache(cache, cacheBytes);
  if (accepted == 0 && cacheBytes != 0)
    tableAllocationFailed("I couldn't allocate EGTB cache", cacheBytes);
  if (engine == nullptr || engine->protocolKind != ProtocolKind::UCI)
    logMessage(engine, "Allocated %u bytes for EGTB cache\n", cacheBytes);
}

// Swaps the pointer only: maxMen, folders and the cache stay, and the replacement is neither given
// the cache nor asked to register tables here.
TablebaseProbing* TablebaseAccess::setProbing(TablebaseProbing* replacement) {
  TablebaseProbing* previous = probing;
  probing = replacement;
  return previous;
}
