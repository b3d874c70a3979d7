# Makes the Windows installer: cmake -DBUILD_DIR=... -DVERSION=...
# -DOUTPUT=....msi -P TarnwickMsi.cmake. BUILD_DIR is a configured and
# built Windows build; VERSION the version the installer carries (the
# build's own, or a lower one to test an upgrade with).
#
# The files are those the .zip holds: an install of BUILD_DIR, stripped,
# into a folder beside OUTPUT. wixl (msitools) builds the package from
# packaging/windows/tarnwick.wxs; it has no Environment element, so the
# PATH entry is added to the built package with msibuild, as the
# Environment table and the two standard actions that read it.
foreach(variable BUILD_DIR VERSION OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "TarnwickMsi.cmake needs -D${variable}=...")
  endif()
endforeach()
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)

get_filename_component(output ${OUTPUT} ABSOLUTE)
get_filename_component(output_dir ${output} DIRECTORY)
set(stage ${output}.files)
set(source ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/tarnwick.wxs)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}")
  endif()
endfunction()

file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
file(REMOVE ${output})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --strip)
# wixl takes a File's Source relative to the folder it runs in.
run(${WIXL} --arch x86 -D Version=${VERSION} -o ${output} ${source})

# Name: "=" sets it at install, "-" takes our part out at uninstall, "*"
# the system's variable. Value: "[~];" appends to what is there.
file(WRITE ${stage}/Environment.idt
  "Environment\tName\tValue\tComponent_\n"
  "s72\tl255\tL255\ts72\n"
  "Environment\tEnvironment\n"
  "PathEntry\t=-*PATH\t[~];[INSTALLDIR]\tCommandLine\n")
run(${MSIBUILD} ${output} -i Environment.idt
    -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
    -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)")
file(REMOVE_RECURSE ${stage})
