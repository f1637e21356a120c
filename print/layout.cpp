// filled by the layout work
