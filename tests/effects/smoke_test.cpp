// Effect tests arrive with the effects.
