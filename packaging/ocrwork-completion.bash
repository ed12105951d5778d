# Bash completion for the ocrwork tools: long options as each tool's own
# --help names them (so they never fall out of step), file names otherwise.
_ocrwork_tool()
{
    local word=${COMP_WORDS[COMP_CWORD]}
    if [[ $word == -* ]]; then
        local options
        options=$("$1" --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$word")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$word")
    fi
}
complete -o filenames -F _ocrwork_tool fontbuild fontreport imageconvert imagecapture ocrpage textpage
