# What zsh's completion offers for a command line, one match a line:
#   zsh -f zsh_capture.zsh FPATH_DIR "command line"
# An interactive zsh on a pseudo-terminal (zpty) loads the completion
# functions from FPATH_DIR with compinit; the line is typed with a tab at
# its end, bound to a widget that runs the completion system with compadd
# wrapped to print each match it adds. The markers are written split in
# two ("<be""gin>") so that the terminal's echo of the commands never
# reads as the markers themselves.
zmodload zsh/zpty || exit 3
fdir=$1 line=$2
zpty z zsh -f -i
zpty -w z "PS1='' PROMPT='' RPROMPT=''; unsetopt zle_bracketed_paste 2>/dev/null; fpath=(${(q)fdir} \$fpath)"
zpty -w z "autoload -Uz compinit && compinit -u -D"
zpty -w z "zstyle ':completion:*' list-grouped false; zstyle ':completion:*' insert-tab false"
zpty -w z "compadd() { builtin compadd -O __hits \"\$@\"; local h; for h in \$__hits; do print -r -- \"<hi\"\"t>\$h</hi\"\"t>\"; done; builtin compadd \"\$@\" }"
zpty -w z "_captured() { print -r -- '<be''gin>'; _main_complete; print -r -- '<e''nd>'; }"
zpty -w z "zle -C capture-complete complete-word _captured; bindkey '^I' capture-complete"
zpty -w z "print -r -- '<rea''dy>'"
zpty -r -m z out '*<ready>*' || exit 4
zpty -n -w z "$line"$'\t'
zpty -r -m z out '*<end>*' || exit 5
print -r -- "$out" | grep -o '<hit>[^<]*</hit>' | sed 's/<hit>\(.*\)<\/hit>/\1/' | sort -u
zpty -d z
