#pragma once
// A scripted stand-in for the tablebase probing code: it records every call the engine makes and
// answers the values a test scripts. Put it in place with ScopedProbing, which restores the
// probing code that was in use when it goes out of scope.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tbprobe.h"
#include "tablebases/tablebaseaccess.h"

class ScriptedTablebases : public TablebaseProbing {
 public:
  struct IndexCall {
    int32_t id;
    uint32_t side;
    std::array<uint32_t, 16> first;
    std::array<uint32_t, 16> second;
    uint32_t enPassant;
    uint32_t invert;
  };
  struct ValueCall {
    int32_t id;
    uint32_t side;
    uint64_t index;
  };

  ScriptedTablebases();

  // ---- the script ----
  int32_t registerResult = 0;         // what registerTablebases answers
  int32_t cacheResult = 1;            // what setTablebaseCache answers
  int32_t materialId = 0;             // what findTableByMaterial answers
  uint64_t indexResult = 12345;       // what tableIndex answers
  int32_t value = TablebaseNoAnswer;  // what probeTableValue answers
  TableDescriptor descriptors[TablebaseMaxId + 1];

  // ---- what was called ----
  std::vector<std::string> registered;                  // folder lists
  std::vector<std::pair<void*, uint32_t>> cacheCalls;   // buffer, bytes
  std::vector<std::array<uint32_t, 10>> materialCalls;  // counts
  std::vector<int32_t> descriptorCalls;                 // ids
  std::vector<IndexCall> indexCalls;
  std::vector<ValueCall> valueCalls;

  // ---- TablebaseProbing ----
  int32_t registerTablebases(const char* folders) override;
  int32_t setTablebaseCache(void* buffer, uint32_t bytes) override;
  int32_t findTableByMaterial(const uint32_t counts[10]) override;
  const TableDescriptor& tableDescriptor(int32_t id) override;
  uint64_t tableIndex(int32_t id, uint32_t side, const uint32_t* firstList,
                      const uint32_t* secondList, uint32_t enPassant, uint32_t invert) override;
  int32_t probeTableValue(int32_t id, uint32_t side, uint64_t index) override;
};

// Swaps the probing code of tablebases for the life of the object.
class ScopedProbing {
 public:
  explicit ScopedProbing(TablebaseProbing& replacement)
      : previous_(tablebases.setProbing(&replacement)) {}
  ~ScopedProbing() { tablebases.setProbing(previous_); }
  ScopedProbing(const ScopedProbing&) = delete;
  ScopedProbing& operator=(const ScopedProbing&) = delete;

 private:
  TablebaseProbing* previous_;
};
