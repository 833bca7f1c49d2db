# Whole games under the xboard protocol (Release build only, to keep CI time modest) and the
# protocol fuzz (sanitizer build only); then a few games under UCI through match.py, the
# harness of both protocols, and a short slice of the long run (tests/match/soak.py). The fuzz
# slice of the long run is the UCI fuzz test and the xboard fuzz here, about a minute each
# under the sanitizer build. Included from the top-level CMakeLists.txt.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(MATCH_DIR ${CMAKE_SOURCE_DIR}/tests/match)
  set(MATCH_OUT ${CMAKE_BINARY_DIR}/match)
  file(MAKE_DIRECTORY ${MATCH_OUT})
  if(NOT BRENVO_SANITIZE)
    # name | arguments of the harness
    set(MATCH_GAMES
      "sudden_death_sjeng|--opponent /usr/games/sjeng --brenvo-white"
      "moves_per_period_hoichess|--opponent /usr/games/hoichess --mps 40"
      "increment_sjeng|--opponent /usr/games/sjeng --inc 0.5"
      "ponder_hoichess|--opponent /usr/games/hoichess --ponder-both --brenvo-white"
      "setboard_move30_sjeng|--opponent /usr/games/sjeng --mps 40 --ponder-brenvo --fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1_b_-_-_3_30")
    foreach(game ${MATCH_GAMES})
      string(REPLACE "|" ";" parts "${game}")
      list(GET parts 0 name)
      list(GET parts 1 options)
      string(REPLACE " " ";" options "${options}")
      add_test(NAME match_${name}
        COMMAND ${Python3_EXECUTABLE} ${MATCH_DIR}/xboard_match.py
                --brenvo $<TARGET_FILE:brenvo> ${options}
                --pgn ${MATCH_OUT}/${name}.pgn --log ${MATCH_OUT}/${name}.log)
      set_tests_properties(match_${name} PROPERTIES TIMEOUT 200)
    endforeach()
    add_test(NAME xboard_run_sjeng
      COMMAND ${Python3_EXECUTABLE} ${MATCH_DIR}/xboard_run.py
              --brenvo $<TARGET_FILE:brenvo> --artefacts ${MATCH_OUT}/xboard)
    set_tests_properties(xboard_run_sjeng PROPERTIES TIMEOUT 240)
  else()
    add_test(NAME wb_fuzz
      COMMAND ${Python3_EXECUTABLE} ${MATCH_DIR}/wb_fuzz.py
              --brenvo $<TARGET_FILE:brenvo> --seconds 60 --log ${MATCH_OUT}/wb_fuzz.log)
    set_tests_properties(wb_fuzz PROPERTIES TIMEOUT 300)
  endif()
endif()

# Games under UCI, and the long run's slice.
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
  # No Debian xboard engine plays Fischer random chess: brenvo plays itself there.
  add_test(NAME soak_xboard_fischer_random_itself
    COMMAND ${Python3_EXECUTABLE} ${SOAK_DIR}/match.py --protocol xboard
            --brenvo $<TARGET_FILE:brenvo> --opponent brenvo --frc --ponder
            --fen bqnbrknr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKNR_w_HEhe_-_0_1
            --pgn ${SOAK_OUT}/xboard_frc.pgn --log ${SOAK_OUT}/xboard_frc.log)
  set_tests_properties(soak_xboard_fischer_random_itself PROPERTIES TIMEOUT 240)
  add_test(NAME soak_slice
    COMMAND ${Python3_EXECUTABLE} ${SOAK_DIR}/soak.py --brenvo $<TARGET_FILE:brenvo>
            --games 2 --jobs 2 --out ${SOAK_OUT}/slice)
  set_tests_properties(soak_slice PROPERTIES TIMEOUT 400)
endif()
