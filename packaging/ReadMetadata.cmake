# The AppStream metadata is the one source of the summary, the description and
# the releases: the package, its changelog and the manual take them from it.
#   TONERWISE_SUMMARY, TONERWISE_DESCRIPTION (paragraphs in 80 columns)
#   TONERWISE_RELEASE_DATE (2026-12-18), TONERWISE_RELEASE_NOTES (a changelog entry's lines)

# Words of text in lines of at most 79 columns: the first begins with
# `first`, the others with `next`.
function(tonerwise_wrap out text first next)
    string(REGEX MATCHALL "[^ \n]+" words "${text}")
    set(lines "")
    set(line "${first}")
    set(fresh TRUE)
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(fresh)
            string(APPEND line "${word}")
            set(fresh FALSE)
        elseif(length GREATER 79)
            string(APPEND lines "${line}\n")
            set(line "${next}${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    set(${out} "${lines}${line}" PARENT_SCOPE)
endfunction()

# The paragraphs of an AppStream description, each wrapped.
function(tonerwise_paragraphs out description first next)
    string(REGEX MATCHALL "<p>[^<]*</p>" paragraphs "${description}")
    set(text "")
    foreach(paragraph IN LISTS paragraphs)
        string(REGEX REPLACE "</?p>" "" paragraph "${paragraph}")
        tonerwise_wrap(paragraph "${paragraph}" "${first}" "${next}")
        if(NOT text STREQUAL "")
            string(APPEND text "\n\n")
        endif()
        string(APPEND text "${paragraph}")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo_template})
file(READ ${metainfo_template} metainfo)

string(REGEX MATCH "<summary>([^<]*)</summary>" _ "${metainfo}")
set(TONERWISE_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX MATCH "<description>(.*)</description>[ \n]*<launchable" _ "${metainfo}")
tonerwise_paragraphs(TONERWISE_DESCRIPTION "${CMAKE_MATCH_1}" "" "")

string(REGEX MATCH "<release version=\"([^\"]*)\" date=\"([^\"]*)\">(.*)</release>" _ "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The newest release in ${metainfo_template} is \"${CMAKE_MATCH_1}\", "
                        "the project's version ${PROJECT_VERSION}: add a release for it")
endif()
set(TONERWISE_RELEASE_DATE "${CMAKE_MATCH_2}")
string(REGEX MATCH "<description>(.*)</description>" _ "${CMAKE_MATCH_3}")
tonerwise_paragraphs(TONERWISE_RELEASE_NOTES "${CMAKE_MATCH_1}" "  * " "    ")
