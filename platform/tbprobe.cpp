// The probing layer over the Gaviota tablebase library.
#include "platform/tbprobe.h"

namespace {

class GaviotaProbing final : public TablebaseProbing {
 public:
  int32_t registerTablebases(const char*) override { return 0; }
  int32_t setTablebaseCache(void*, uint32_t bytes) override { return bytes < 32 ? 0 : 1; }
  int32_t findTableByMaterial(const uint32_t*) override { return 0; }
  const TableDescriptor& tableDescriptor(int32_t) override { return none_; }
  uint64_t tableIndex(int32_t, uint32_t, const uint32_t*, const uint32_t*, uint32_t,
                      uint32_t) override {
    return 0;
  }
  int32_t probeTableValue(int32_t, uint32_t, uint64_t) override { return TablebaseNoAnswer; }

 private:
  TableDescriptor none_;
};

}  // namespace

TablebaseProbing& gaviotaProbing() {
  static GaviotaProbing probing;
  return probing;
}
