# CTest runs brenvo-bench and compares its numbers with known ones: each test passes only when
# the output holds the pinned line, or, for a refused argument, the refusal. Speed figures are
# printed, never compared. A new bench pins its numbers the same way: a known count in
# PASS_REGULAR_EXPRESSION (for a search bench: the node count at a fixed depth, and a second run
# that must print the same count).
if(TARGET brenvo-bench)
  # Perft of the start position at depth 4 and of a hard middle-game position at depth 3:
  # known counts.
  add_test(NAME Bench.PerftStartPositionDepth4 COMMAND brenvo-bench perft 4)
  set_tests_properties(Bench.PerftStartPositionDepth4 PROPERTIES
    PASS_REGULAR_EXPRESSION "Leaves: 197281 " TIMEOUT 300)
  add_test(NAME Bench.PerftKiwipeteDepth3 COMMAND brenvo-bench perft 3
    r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -)
  set_tests_properties(Bench.PerftKiwipeteDepth3 PROPERTIES
    PASS_REGULAR_EXPRESSION "Leaves: 97862 " TIMEOUT 300)
  # The evaluation checksum: the sum of the bench positions' scores, the same for every
  # repetition count; a change to the evaluation changes it.
  add_test(NAME Bench.EvalChecksum COMMAND brenvo-bench eval 50)
  set_tests_properties(Bench.EvalChecksum PROPERTIES
    PASS_REGULAR_EXPRESSION "checksum 747\n" TIMEOUT 300)
  # Numbers are read whole: a number with a tail, an exponent or out of range is refused.
  foreach(word "1e3" "5 x" "461168601842738792" "0")
    string(MAKE_C_IDENTIFIER "${word}" id)
    add_test(NAME Bench.EvalRefusesReps_${id} COMMAND brenvo-bench eval "${word}")
    set_tests_properties(Bench.EvalRefusesReps_${id} PROPERTIES
      PASS_REGULAR_EXPRESSION "REPS must be a number from 1 to" TIMEOUT 60)
  endforeach()
  # The memory bench draws the same table sizes on every build: its largest total is pinned;
  # the resident figures beside it are printed (the tables' own test bounds them).
  add_test(NAME Bench.MemoryTableSizes COMMAND brenvo-bench memory 200 1)
  set_tests_properties(Bench.MemoryTableSizes PROPERTIES
    PASS_REGULAR_EXPRESSION "tables +now +42.0 MB  largest +50.0 MB\n" TIMEOUT 300)
  add_test(NAME Bench.PerftRefusesDepth_1e1 COMMAND brenvo-bench perft 1e1)
  set_tests_properties(Bench.PerftRefusesDepth_1e1 PROPERTIES
    PASS_REGULAR_EXPRESSION "usage: brenvo-bench" TIMEOUT 60)
endif()
