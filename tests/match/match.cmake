# Whole games under the xboard protocol (Release build only, to keep CI time modest) and the
# protocol fuzz (sanitizer build only). Included from the top-level CMakeLists.txt.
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
