// The probing layer over Debian's Gaviota tablebase library (libgaviotatb). It keeps its own
// table ids, descriptors and index packing; the library does the file reading, decompression,
// caching and the lookup itself. Only this file talks to the library.
//
// Table files: "k", the first side's men, "k", the second side's men, ".gtb.cp4", with the men
// of a side in q, r, b, n, p order; the first side has more men, or as many and the stronger
// ones (kqk, kqkr, krpkn, kbbkq). 145 names cover every material of 3 to 5 men.
#include "platform/tbprobe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtb-probe.h>

#include "platform/files.h"
#include "platform/pathlookup.h"

namespace {

constexpr int TypeCount = 5;  // 0 pawn, 1 knight, 2 bishop, 3 rook, 4 queen
constexpr char typeLetter[TypeCount] = {'p', 'n', 'b', 'r', 'q'};

// One side's men: counts by type.
struct SideMaterial {
  uint32_t count[TypeCount] = {0, 0, 0, 0, 0};
  uint32_t men() const { return count[0] + count[1] + count[2] + count[3] + count[4]; }
  // The men in q, r, b, n, p order.
  std::string letters() const {
    std::string text;
    for (int t = TypeCount - 1; t >= 0; --t) text.append(count[t], typeLetter[t]);
    return text;
  }
};

// True when a is the first side against b (more men, or as many and the stronger ones).
bool isFirstSide(const SideMaterial& a, const SideMaterial& b) {
  if (a.men() != b.men()) return a.men() > b.men();
  // Compare the men from the strongest down: q > r > b > n > p.
  for (int t = TypeCount - 1; t >= 0; --t)
    if (a.count[t] != b.count[t]) return a.count[t] > b.count[t];
  return true;  // the same material
}

// What a table holds, and how its index is laid out.
struct TableLayout {
  std::string name;       // "kqkr"
  uint32_t men = 0;       // kings included
  uint8_t firstSlots[4];  // list slots of the first side's men, king (15) last
  uint8_t firstCount = 0;
  uint8_t secondSlots[4];
  uint8_t secondCount = 0;
};

void fillSlots(const SideMaterial& side, uint8_t* slots, uint8_t& count) {
  count = 0;
  for (int t = 0; t < TypeCount; ++t)
    for (uint32_t k = 0; k < side.count[t]; ++k) slots[count++] = uint8_t(3 * t + k);
  slots[count++] = 15;
}

// Side material code: counts in base 4 (pawns lowest), each 0-3.
uint32_t materialCode(const uint32_t* counts) {
  return counts[0] + 4 * counts[1] + 16 * counts[2] + 64 * counts[3] + 256 * counts[4];
}

// The header check of a scheme-4 file: the 32-bit little-endian word at byte 32 is where the
// blocks start; the 32-bit offsets from byte 40 up to there run from that offset, strictly
// rising, up to the file's size.
bool headerHoldsTogether(int fd, uint64_t fileSize) {
  auto readWord = [fd](uint64_t at, uint32_t& word) {
    unsigned char bytes[4];
    if (pread(fd, bytes, 4, off_t(at)) != 4) return false;
    word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
    return true;
  };
  uint32_t start = 0;
  if (fileSize < 48 || !readWord(32, start)) return false;
  if (start < 48 || start % 4 != 0 || start >= fileSize) return false;
  std::vector<unsigned char> table(start - 40);
  if (pread(fd, table.data(), table.size(), 40) != ssize_t(table.size())) return false;
  uint32_t previous = 0;
  for (size_t i = 0; i < table.size(); i += 4) {
    const uint32_t offset = uint32_t(table[i]) | uint32_t(table[i + 1]) << 8 |
                            uint32_t(table[i + 2]) << 16 | uint32_t(table[i + 3]) << 24;
    if (i == 0 ? offset != start : offset <= previous) return false;
    previous = offset;
  }
  return previous == fileSize;
}

// The table files' suffix in compression scheme 4, and the longest file name the library builds
// ("kqqkq.gtb.cp4").
constexpr char TableSuffix[] = ".gtb.cp4";
constexpr size_t LongestTableName = 5 + sizeof TableSuffix - 1;
static_assert(TablebaseFolderLimit + 1 + LongestTableName + 1 <= tb_MAXPATHLEN,
              "a folder of the limit, a separator, a file name and its end fit the library's path");

// The links' folders are removed at exit by their owner, and by the handler below when SIGTERM,
// SIGINT or SIGHUP ends the engine. A handler may make only async-signal-safe calls, so what it
// needs is kept in fixed buffers, written while those signals are blocked: each link folder in
// existence (the one in use, and the next one while it is made) has a slot with its path and
// its number of subfolders. The links in a subfolder are found by their names: the folder is
// the engine's own, made private, and holds nothing but links under table names.
constexpr char LinkFolderName[] = "/brenvo-tables-XXXXXX";
// The longest TMPDIR taken: a subfolder of the link folder ("/" and up to ten digits) is handed
// to the library and must keep within its folder limit. With a longer one the folder goes
// under /tmp.
constexpr size_t TemporaryFolderLimit = TablebaseFolderLimit - (sizeof LinkFolderName - 1) - 1 - 10;
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct LinkFolderSlot {
  char base[TablebaseFolderLimit + 1];  // the folder; empty: a free slot
  unsigned subfolders;                  // subfolders 0 ... subfolders - 1 may exist
};
LinkFolderSlot linkFolderSlots[2];
// The table files' names ("kqkr.gtb.cp4") by id, the names a link may have.
char linkNames[TablebaseMaxId + 1][LongestTableName + 1];

// Blocks the ending signals for its life, so that the handler sees a slot whole.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : EndingSignals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Appends text at path[length] and moves length to the new end; the path stays as it was when
// the text would not fit in capacity. Safe in a signal handler.
void appendToPath(char* path, size_t& length, size_t capacity, const char* text) {
  size_t count = 0;
  while (text[count] != '\0') ++count;
  if (length + count >= capacity) return;
  for (size_t i = 0; i <= count; ++i) path[length + i] = text[i];
  length += count;
}

// Removes the links, the subfolders and the folder of slot. Safe in a signal handler.
void removeLinkFolder(const LinkFolderSlot& slot) {
  char path[sizeof slot.base + 32];
  for (unsigned subfolder = slot.subfolders; subfolder-- > 0;) {
    size_t length = 0;
    path[0] = '\0';
    appendToPath(path, length, sizeof path, slot.base);
    char digits[16];
    char* first = digits + sizeof digits - 1;
    *first = '\0';
    unsigned rest = subfolder;
    do {
      *--first = char('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    appendToPath(path, length, sizeof path, "/");
    appendToPath(path, length, sizeof path, first);
    const size_t folderLength = length;
    for (int32_t id = 1; id <= TablebaseMaxId; ++id) {
      appendToPath(path, length, sizeof path, "/");
      appendToPath(path, length, sizeof path, linkNames[id]);
      unlink(path);
      length = folderLength;
      path[length] = '\0';
    }
    rmdir(path);
  }
  rmdir(slot.base);
}

// The handler of the ending signals: the link folders go, then the signal ends the engine as it
// would have without the handler (the raised signal is delivered as the handler returns).
extern "C" void removeLinkFoldersAndEnd(int signal) {
  for (const LinkFolderSlot& slot : linkFolderSlots)
    if (slot.base[0] != '\0') removeLinkFolder(slot);
  struct sigaction standard;
  std::memset(&standard, 0, sizeof standard);
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

// Puts the handler on the ending signals, once; a signal that the engine was started with
// ignored stays ignored.
void catchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = removeLinkFoldersAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal : EndingSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : EndingSignals) {
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
      sigaction(signal, &action, nullptr);
  }
}

// Where the link folders go: TMPDIR when it is set, not empty and not too long, else /tmp.
const char* temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || folder[0] == '\0' || std::strlen(folder) > TemporaryFolderLimit)
    return "/tmp";
  return folder;
}

// A folder of its own under the temporary folder for links to the regular table files of
// folders that also hold a FIFO, a device or a folder under a table's name, which the library
// would open and wait on. Removed with its links when the next registration is in place, at
// exit, and by the handler of the ending signals.
class LinkFolder {
 public:
  LinkFolder() = default;
  ~LinkFolder() { remove(); }
  LinkFolder(const LinkFolder&) = delete;
  LinkFolder& operator=(const LinkFolder&) = delete;
  void swap(LinkFolder& other) { std::swap(slot_, other.slot_); }

  // A new subfolder for the next folder of the list; empty when none could be made.
  std::string addFolder() {
    EndingSignalsHeld held;
    if (slot_ < 0 && !makeBase()) return std::string();
    LinkFolderSlot& slot = linkFolderSlots[slot_];
    std::string folder = std::string(slot.base) + "/" + std::to_string(slot.subfolders);
    ++slot.subfolders;  // before it exists: the handler passes over one that does not
    if (mkdir(folder.c_str(), 0700) != 0) return std::string();
    return folder;
  }
  // A link in folder under name (a table file's name) to the file at target, whose full path it
  // holds.
  static void addLink(const std::string& folder, const std::string& name,
                      const std::string& target) {
    char* full = realpath(target.c_str(), nullptr);
    if (full == nullptr) return;
    symlink(full, (folder + "/" + name).c_str());
    std::free(full);
  }
  // The links, the subfolders and the folder go, as the handler of the ending signals removes
  // them.
  void remove() {
    if (slot_ < 0) return;
    EndingSignalsHeld held;
    removeLinkFolder(linkFolderSlots[slot_]);
    linkFolderSlots[slot_].base[0] = '\0';
    slot_ = -1;
  }

 private:
  // Makes the folder in a free slot, with the ending signals caught; false when none is made.
  bool makeBase() {
    int free = 0;
    while (free < 2 && linkFolderSlots[free].base[0] != '\0') ++free;
    if (free == 2) return false;
    LinkFolderSlot& slot = linkFolderSlots[free];
    size_t length = 0;
    appendToPath(slot.base, length, sizeof slot.base, temporaryFolder());
    appendToPath(slot.base, length, sizeof slot.base, LinkFolderName);
    slot.subfolders = 0;
    catchEndingSignals();
    if (mkdtemp(slot.base) == nullptr) {
      slot.base[0] = '\0';
      return false;
    }
    slot_ = free;
    return true;
  }

  int slot_ = -1;  // its entry in linkFolderSlots (which holds its path), -1 before it exists
};

class GaviotaProbing final : public TablebaseProbing {
 public:
  GaviotaProbing() { buildTables(); }
  ~GaviotaProbing() override = default;

  int32_t registerTablebases(const char* folderList) override;
  std::vector<std::string> foldersLeftOut() const override { return leftOut_; }
  int32_t setTablebaseCache(void* buffer, uint32_t bytes) override;
  int32_t findTableByMaterial(const uint32_t counts[10]) override {
    if ((counts[0] | counts[1] | counts[2] | counts[3] | counts[4] | counts[5] | counts[6] |
         counts[7] | counts[8] | counts[9]) > 3)
      return 0;
    const int32_t white = sideIndex_[materialCode(counts)];
    const int32_t black = sideIndex_[materialCode(counts + 5)];
    if (white < 0 || black < 0) return 0;
    return pairId_[white][black];
  }
  const TableDescriptor& tableDescriptor(int32_t id) override {
    return descriptors_[id > 0 && id <= TablebaseMaxId ? id : 0];
  }
  uint64_t tableIndex(int32_t id, uint32_t side, const uint32_t* firstList,
                      const uint32_t* secondList, uint32_t enPassant, uint32_t invert) override;
  int32_t probeTableValue(int32_t id, uint32_t side, uint64_t index) override;

 private:
  void buildTables();

  std::vector<SideMaterial> sides_;           // every side material of 0 to 3 men
  int32_t sideIndex_[1024];                   // material code -> index in sides_, -1 above 3 men
  std::vector<std::vector<int32_t>> pairId_;  // [white side][black side] -> signed id
  TableLayout layouts_[TablebaseMaxId + 1];
  TableDescriptor descriptors_[TablebaseMaxId + 1];
  const char** paths_ = nullptr;      // the library's path list, kept until replaced
  bool started_ = false;              // tb_init done
  std::vector<std::string> leftOut_;  // folders of the last list too long for the library
  LinkFolder links_;                  // what the library's path list may point into
};

void GaviotaProbing::buildTables() {
  for (int32_t& entry : sideIndex_) entry = -1;
  for (uint32_t code = 0; code < 1024; ++code) {
    SideMaterial side;
    uint32_t rest = code;
    for (int t = 0; t < TypeCount; ++t, rest /= 4) side.count[t] = rest % 4;
    if (side.men() > 3) continue;
    sideIndex_[code] = int32_t(sides_.size());
    sides_.push_back(side);
  }
  pairId_.assign(sides_.size(), std::vector<int32_t>(sides_.size(), 0));
  // Ids by number of men, then first side, then second side, as the codes run.
  int32_t next = 1;
  for (uint32_t total = 1; total <= 3; ++total) {
    for (size_t a = 0; a < sides_.size(); ++a) {
      for (size_t b = 0; b < sides_.size(); ++b) {
        if (sides_[a].men() + sides_[b].men() != total) continue;
        if (!isFirstSide(sides_[a], sides_[b])) continue;
        if (pairId_[a][b] != 0) continue;
        const int32_t id = next++;
        TableLayout& layout = layouts_[id];
        layout.name = "k" + sides_[a].letters() + "k" + sides_[b].letters();
        std::snprintf(linkNames[id], sizeof linkNames[id], "%s%s", layout.name.c_str(),
                      TableSuffix);
        layout.men = total + 2;
        fillSlots(sides_[a], layout.firstSlots, layout.firstCount);
        fillSlots(sides_[b], layout.secondSlots, layout.secondCount);
        descriptors_[id].symmetric = a == b;
        pairId_[a][b] = id;
        if (a != b) pairId_[b][a] = -id;
      }
    }
  }
}

int32_t GaviotaProbing::registerTablebases(const char* folderList) {
  // The folders, split at "," and ";"; an empty piece is the working folder. Each is found
  // ignoring case, as the list may reach the engine lower-cased; one that is too long for the
  // library, as found, is left out.
  std::vector<std::string> folders;
  leftOut_.clear();
  std::string piece;
  for (const char* c = folderList;; ++c) {
    if (*c == ',' || *c == ';' || *c == '\0') {
      std::string folder = piece.empty() ? std::string(".") : findPathIgnoringCase(piece);
      if (folder.size() > TablebaseFolderLimit)
        leftOut_.push_back(folder);
      else
        folders.push_back(folder);
      piece.clear();
      if (*c == '\0') break;
    } else {
      piece += *c;
    }
  }

  // The library opens every table name in every folder and would wait on a FIFO or a device:
  // a folder holding anything but a regular file under a table's name is handed over as a
  // folder of links to its regular table files only.
  LinkFolder links;
  for (std::string& folder : folders) {
    bool clean = true;
    for (int32_t id = 1; id <= TablebaseMaxId && clean; ++id) {
      struct stat status;
      const std::string path = folder + "/" + layouts_[id].name + TableSuffix;
      clean = stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
    }
    if (clean) continue;
    const std::string linked = links.addFolder();
    for (int32_t id = 1; id <= TablebaseMaxId && !linked.empty(); ++id) {
      struct stat status;
      const std::string name = layouts_[id].name + TableSuffix;
      const std::string path = folder + "/" + name;
      if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        links.addLink(linked, name, path);
    }
    // Without a folder of links none of its tables can be had safely.
    folder = linked.empty() ? std::string() : linked;
  }
  folders.erase(std::remove(folders.begin(), folders.end(), std::string()), folders.end());

  // Each table counts with the first folder whose file of its name opens, as in the library.
  int32_t most = 0;
  for (int32_t id = 1; id <= TablebaseMaxId; ++id) {
    TableDescriptor& descriptor = descriptors_[id];
    descriptor.registered[0] = descriptor.registered[1] = false;
    const std::string fileName = layouts_[id].name + TableSuffix;
    for (const std::string& folder : folders) {
      const std::string path = folder + "/" + fileName;
      const int fd = openRegularFile(path.c_str(), O_RDONLY);
      if (fd < 0) continue;
      struct stat status;
      const bool usable =
          fstat(fd, &status) == 0 && headerHoldsTogether(fd, uint64_t(status.st_size));
      close(fd);
      if (usable) {
        descriptor.registered[0] = descriptor.registered[1] = true;
        if (int32_t(layouts_[id].men) > most) most = int32_t(layouts_[id].men);
      }
      break;
    }
  }

  // Start the library on the same folders, one path per folder.
  const char** paths = tbpaths_init();
  for (const std::string& folder : folders)
    if (paths != nullptr) paths = tbpaths_add(paths, folder.c_str());
  if (paths == nullptr) {
    for (TableDescriptor& descriptor : descriptors_)
      descriptor.registered[0] = descriptor.registered[1] = false;
    return 0;
  }
  if (started_)
    tb_restart(0, tb_CP4, paths);
  else
    tb_init(0, tb_CP4, paths);
  started_ = true;
  if (paths_ != nullptr) tbpaths_done(paths_);
  paths_ = paths;
  // The links of the earlier list are no longer in the library's paths.
  links_.swap(links);
  // The library's cache outlives a restart: nothing from the earlier tables may answer.
  tbcache_flush();
  return most;
}

int32_t GaviotaProbing::setTablebaseCache(void*, uint32_t bytes) {
  // The library allocates and owns its cache; the engine's buffer is left untouched.
  if (bytes == 0) {
    if (tbcache_is_on()) tbcache_done();
    return 0;
  }
  if (bytes < 32) return 0;
  // All of it for distance to mate (no share for the win/draw/loss cache).
  if (tbcache_is_on())
    tbcache_restart(bytes, 0);
  else
    tbcache_init(bytes, 0);
  return tbcache_is_on() ? 1 : 0;
}

// Index layout: 6 bits per man in the layout's slot order (first side, then second), then
// 7 bits of en-passant value, then the invert flag.
uint64_t GaviotaProbing::tableIndex(int32_t id, uint32_t, const uint32_t* firstList,
                                    const uint32_t* secondList, uint32_t enPassant,
                                    uint32_t invert) {
  const TableLayout& layout = layouts_[id];
  uint64_t index = 0;
  uint32_t shift = 0;
  for (uint8_t i = 0; i < layout.firstCount; ++i, shift += 6)
    index |= uint64_t(firstList[layout.firstSlots[i]] & 63) << shift;
  for (uint8_t i = 0; i < layout.secondCount; ++i, shift += 6)
    index |= uint64_t(secondList[layout.secondSlots[i]] & 63) << shift;
  index |= uint64_t(enPassant & 127) << shift;
  index |= uint64_t(invert & 1) << (shift + 7);
  return index;
}

int32_t GaviotaProbing::probeTableValue(int32_t id, uint32_t side, uint64_t index) {
  if (id <= 0 || id > TablebaseMaxId) return TablebaseNoAnswer;
  const TableDescriptor& descriptor = descriptors_[id];
  if (!descriptor.registered[descriptor.symmetric ? 0 : side & 1]) return TablebaseNoAnswer;
  // A probe without the library's cache fails and leaves the table dead inside the library.
  if (!tbcache_is_on()) return TablebaseNoAnswer;

  const TableLayout& layout = layouts_[id];
  unsigned firstSquares[6], secondSquares[6];
  unsigned char firstPieces[6], secondPieces[6];
  uint32_t shift = 0;
  auto unpack = [&](const uint8_t* slots, uint8_t count, unsigned* squares, unsigned char* pieces) {
    for (uint8_t i = 0; i < count; ++i, shift += 6) {
      squares[i] = unsigned((index >> shift) & 63);
      pieces[i] = (unsigned char)(slots[i] == 15 ? int(tb_KING) : int(tb_PAWN) + slots[i] / 3);
    }
    squares[count] = tb_NOSQUARE;
    pieces[count] = tb_NOPIECE;
  };
  unpack(layout.firstSlots, layout.firstCount, firstSquares, firstPieces);
  unpack(layout.secondSlots, layout.secondCount, secondSquares, secondPieces);
  const uint32_t enPassantValue = uint32_t((index >> shift) & 127);
  const uint32_t invert = uint32_t((index >> (shift + 7)) & 1);

  // The real board: with the invert flag the first list is Black's and the side turns back.
  const unsigned blackToMove = (side ^ invert) & 1;
  const unsigned stm = blackToMove ? tb_BLACK_TO_MOVE : tb_WHITE_TO_MOVE;
  const unsigned enPassant = enPassantValue < 64 ? enPassantValue : unsigned(tb_NOSQUARE);
  const unsigned* whiteSquares = invert ? secondSquares : firstSquares;
  const unsigned* blackSquares = invert ? firstSquares : secondSquares;
  const unsigned char* whitePieces = invert ? secondPieces : firstPieces;
  const unsigned char* blackPieces = invert ? firstPieces : secondPieces;

  unsigned info = tb_UNKNOWN;
  unsigned plies = 0;
  if (!tb_probe_hard(stm, enPassant, tb_NOCASTLE, whiteSquares, blackSquares, whitePieces,
                     blackPieces, &info, &plies))
    return TablebaseNoAnswer;
  if (info == tb_DRAW) return 0;
  if (info != tb_WMATE && info != tb_BMATE) return TablebaseNoAnswer;
  const bool moverWins = (info == tb_WMATE) == (stm == tb_WHITE_TO_MOVE);
  if (moverWins) return int32_t(32767 - (plies + 1) / 2);
  return int32_t(plies / 2) - 32766;
}

}  // namespace

TablebaseProbing& gaviotaProbing() {
  static GaviotaProbing probing;
  return probing;
}
