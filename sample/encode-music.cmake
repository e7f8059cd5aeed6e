# Encodes the sample folder's music (cmake -DLAME=... -DFROM=... -DTO=... -P):
# each line "PATH RATE CHANNELS" of FROM/music.txt, written by vy3-samplegen,
# names the WAVE file FROM/PATH.wav that becomes TO/PATH, MPEG audio layer III
# at a constant bit rate and at the file's own rate (22050 Hz mono at 32
# kbit/s, 44100 Hz stereo at 64), without a tag frame; FROM is then removed.
if(NOT EXISTS ${FROM}/music.txt)
  return()
endif()
file(STRINGS ${FROM}/music.txt lines)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^ ]+) (22050|44100) ([12])$")
    message(FATAL_ERROR "encode-music: ${FROM}/music.txt: bad line \"${line}\"")
  endif()
  set(path ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_2 STREQUAL "22050")
    set(khz 22.05)
  else()
    set(khz 44.1)
  endif()
  if(CMAKE_MATCH_3 STREQUAL "1")
    set(mode m)
    set(kbps 32)
  else()
    set(mode j)
    set(kbps 64)
  endif()
  get_filename_component(dir ${TO}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(
    COMMAND ${LAME} --quiet -t --noreplaygain -m ${mode} -b ${kbps} --resample ${khz} ${FROM}/${path}.wav ${TO}/${path}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "encode-music: ${LAME} could not encode ${FROM}/${path}.wav (status ${rc})")
  endif()
endforeach()
file(REMOVE_RECURSE ${FROM})
