# A short slice of the long run in CI: a few whole games under UCI (Release build only) and the
# long-run script on a handful of games of both protocols. The fuzz slice is the UCI fuzz test
# and the xboard fuzz of match.cmake (about a minute each under the sanitizer build). Included
# from the top-level CMakeLists.txt.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND NOT BRENVO_SANITIZE)
  set(SOAK_DIR ${CMAKE_SOURCE_DIR}/tests/match)
  set(SOAK_OUT ${CMAKE_BINARY_DIR}/soak)
  file(MAKE_DIRECTORY ${SOAK_OUT})
  # name | arguments of match.py
  set(UCI_GAMES
    "glaurung_ponder|--opponent /usr/games/glaurung --ponder --brenvo-white"
    "toga2_moves_per_period|--opponent /usr/games/toga2 --mps 40 --base 10 --inc 0 --fen rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R_w_KQkq_-_0_6"
    "stockfish_fischer_random|--opponent /usr/games/stockfish --frc --ponder --fen rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB_w_CAca_-_0_1")
  foreach(game ${UCI_GAMES})
    string(REPLACE "|" ";" parts "${game}")
    list(GET parts 0 name)
    list(GET parts 1 options)
    string(REPLACE " " ";" options "${options}")
    add_test(NAME soak_uci_${name}
      COMMAND ${Python3_EXECUTABLE} ${SOAK_DIR}/match.py --protocol uci
              --brenvo $<TARGET_FILE:brenvo> ${options}
              --pgn ${SOAK_OUT}/uci_${name}.pgn --log ${SOAK_OUT}/uci_${name}.log)
    set_tests_properties(soak_uci_${name} PROPERTIES TIMEOUT 240)
  endforeach()
  add_test(NAME soak_slice
    COMMAND ${Python3_EXECUTABLE} ${SOAK_DIR}/soak.py --brenvo $<TARGET_FILE:brenvo>
            --games 2 --jobs 2 --out ${SOAK_OUT}/slice)
  set_tests_properties(soak_slice PROPERTIES TIMEOUT 400)
endif()
