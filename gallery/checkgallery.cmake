# Runs a gallery program into a fresh temporary folder; the program itself checks that every picture its
# families promised was written. -DGALLERY=<program>
if(DEFINED ENV{TMPDIR})
  set(base "$ENV{TMPDIR}")
else()
  set(base "/tmp")
endif()
string(RANDOM LENGTH 10 suffix)
set(folder "${base}/mivo_gallery_${suffix}")
file(MAKE_DIRECTORY "${folder}")

execute_process(COMMAND "${GALLERY}" "${folder}" RESULT_VARIABLE result)
file(REMOVE_RECURSE "${folder}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GALLERY} ended with ${result}")
endif()
