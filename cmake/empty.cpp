// An empty translation unit, for targets made only of libraries.
