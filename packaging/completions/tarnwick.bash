# bash completion for tarnwick: the options of `tarnwick --help`, the
# categories of --skip, and folders for each DIRECTORY. Needs nothing but bash;
# bash-completion loads it from share/bash-completion/completions.

_tarnwick()
{
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD-1]}
  local options='-n --dry-run --trash --older-than -s --summary --json
    --no-release --no-debug --keep-empty --skip --log-file -q --quiet
    --include-tracked --include-untracked --ignored-only --git --git-timeout -y --yes -p --by-project
    -i --interactive --modern --also --output-folder --exclude --cross-file-systems -j --jobs --no-config
    -h --help -V --version'
  local categories='compiling debugging linking output intermediate other'
  local kinds='vs-folder user-settings cmake pgo binlog vcpkg nuget upgrade-backups'
  local i

  COMPREPLY=()

  # bash splits "--log-file=PA" into "--log-file" "=" "PA" (the = is in
  # COMP_WORDBREAKS): the value after an = of an option.
  if [[ $cur == = && $prev == --* ]]; then
    prev=$prev=
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
    prev=${COMP_WORDS[COMP_CWORD-2]}=
  fi

  case $prev in
  --skip | --skip=)
    mapfile -t COMPREPLY < <(compgen -W "$categories" -- "$cur")
    return
    ;;
  --also | --also=)
    mapfile -t COMPREPLY < <(compgen -W "$kinds" -- "$cur")
    return
    ;;
  --older-than | --older-than= | --output-folder | --output-folder= | --exclude | --exclude=)
    # a whole number and h, d, w, mo or y, a name, a pattern: nothing to offer
    return
    ;;
  -j | --jobs | --jobs= | --git-timeout | --git-timeout=)
    # a number of threads, of seconds: nothing to offer
    return
    ;;
  --git | --git=)
    # the path of a program, typed in full: nothing to offer
    return
    ;;
  --log-file=)
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return
    ;;
  esac

  # After "--" every word is a DIRECTORY.
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
    fi
  done

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi

  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}

complete -F _tarnwick tarnwick
