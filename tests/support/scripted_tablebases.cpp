/*
 * Logs the arguments of each probing call, then returns the scripted answer without computing
 * anything from them. A test sets the answers first, lets the engine run and then reads the logs,
 * which keep the order of the calls within each method.
 */
#include "tests/support/scripted_tablebases.h"

ScriptedTablebases::ScriptedTablebases() = default;

int32_t ScriptedTablebases::registerTablebases(const char* folders) {
  registered.emplace_back(folders);
  return registerResult;
}

int32_t ScriptedTablebases::setTablebaseCache(void* buffer, uint32_t bytes) {
  cacheCalls.emplace_back(buffer, bytes);
  return cacheResult;
}

int32_t ScriptedTablebases::findTableByMaterial(const uint32_t counts[10]) {
  // The counts are copied, so the log does not depend on the caller's array afterwards.
  std::array<uint32_t, 10> copy;
  for (int i = 0; i < 10; ++i) copy[i] = counts[i];
  materialCalls.push_back(copy);
  return materialId;
}

const TableDescriptor& ScriptedTablebases::tableDescriptor(int32_t id) {
  descriptorCalls.push_back(id);
  // Ids outside 1 to TablebaseMaxId get descriptor 0, though the log keeps the id as asked.
  return descriptors[id > 0 && id <= TablebaseMaxId ? id : 0];
}

uint64_t ScriptedTablebases::tableIndex(int32_t id, uint32_t side, const uint32_t* firstList,
                                        const uint32_t* secondList, uint32_t enPassant,
                                        uint32_t invert) {
  IndexCall call{id, side, {}, {}, enPassant, invert};
  // Both lists must hold at least 16 readable entries.
  for (int i = 0; i < 16; ++i) {
    call.first[i] = firstList[i];
    call.second[i] = secondList[i];
  }
  indexCalls.push_back(call);
  return indexResult;
}

int32_t ScriptedTablebases::probeTableValue(int32_t id, uint32_t side, uint64_t index) {
  valueCalls.push_back({id, side, index});
  return value;
}
