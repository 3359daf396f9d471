# The information file's entry for the online assistant's service, from the
# cache variable TONERWISE_HELPER_URL: empty, or the key with its value and
# the comma that follows it (tonerwise-info.json.in puts it first).
function(tonerwise_helper_url_entry out url)
    if(url STREQUAL "")
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    if(url MATCHES "[\" \t\r\n\\\\]")
        message(FATAL_ERROR "TONERWISE_HELPER_URL is no address: ${url}")
    endif()
    set(${out} "\n  \"TonerwiseHelperURL\": \"${url}\"," PARENT_SCOPE)
endfunction()
