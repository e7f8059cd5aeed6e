-- Formulas of the auto-cast table: a number, or "L+n" / "L*n" of the level.
function GetFormatValue(text, level)
  local n = tonumber(text)
  if n then return n end
  local op, v = string.match(text, "^L([%+%*])(%-?%d+)$")
  if op == "+" then return level + tonumber(v) end
  if op == "*" then return level * tonumber(v) end
  return 0
end
