// Walking a tree of items as the screen tests look through it.
.pragma library

// Every item under item, depth first, each before its children.
function descendants(item) {
    const found = []
    const walk = parent => {
        const children = parent.children || []
        for (let i = 0; i < children.length; ++i) {
            found.push(children[i])
            walk(children[i])
        }
    }
    walk(item)
    return found
}

// The item and every item under it with this objectName, in the same order.
function named(item, name) {
    return [item].concat(descendants(item)).filter(each => each.objectName === name)
}
